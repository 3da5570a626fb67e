# Precompiled headers where they pay: the standard library and GLM for the engine and the game
# (nearly every source includes engine/core/Component.h, which brings them), and GoogleTest and
# the JSON library on top for the test programs, whose sources include both. The JSON library
# stays out of the engine's and the game's: those sources do not include it (Registration.h).
# Each target builds its own header once; `-DCC_PCH=OFF` turns them off.
option(CC_PCH "Precompile the headers most sources include" ON)

set(CC_PCH_CORE
  <algorithm> <cmath> <cstdint> <functional> <map> <memory> <optional> <string> <string_view>
  <typeindex> <unordered_map> <utility> <vector>
  <glm/glm.hpp> <glm/gtc/quaternion.hpp>
  [["engine/core/Component.h"]])
set(CC_PCH_TESTS ${CC_PCH_CORE} <gtest/gtest.h> <nlohmann/json.hpp> [["engine/core/World.h"]])

function(cc_precompile_targets)
  if(NOT CC_PCH)
    return()
  endif()
  get_property(areas GLOBAL PROPERTY CC_ENGINE_AREAS)
  foreach(target ${areas} ccgame)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      target_precompile_headers(${target} PRIVATE ${CC_PCH_CORE})
    endif()
  endforeach()
  get_property(test_targets DIRECTORY ${CMAKE_SOURCE_DIR}/tests PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${test_targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" OR type STREQUAL "STATIC_LIBRARY")
      target_precompile_headers(${target} PRIVATE ${CC_PCH_TESTS})
      if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # GCC 12 reports std::string copies inlined into test bodies as out of bounds at -O3 (the
        # false reports behind -Wno-restrict above); through a precompiled header they are no
        # longer held back as coming from a system header.
        target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
      endif()
    endif()
  endforeach()
endfunction()
cc_precompile_targets()
