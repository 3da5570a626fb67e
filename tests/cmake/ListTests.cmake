# Run after a test program is linked: writes the program's case list (--gtest_list_tests) to OUT,
# which SuiteTests.cmake turns into ctest entries when ctest starts.
execute_process(COMMAND "${EXE}" --gtest_list_tests
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${rc}):\n${out}${err}")
endif()
file(WRITE "${OUT}" "${out}")
