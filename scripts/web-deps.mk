# Builds the third-party libraries for the web build with emscripten, one directory per library
# and version: $(OUT)/<lib>-<version>/{build,install,.built}. Run through scripts/build-web-deps.sh,
# which passes the source directories; recipes share make's job server, so `-j4` is the total.
# A library is rebuilt when its version directory is new or a library it uses was rebuilt.

OUT ?= build/web-deps
CMAKE_COMMON = -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release -Wno-dev \
  -DCMAKE_POSITION_INDEPENDENT_CODE=OFF -DBUILD_SHARED_LIBS=OFF

# Version directory of a library from its source directory name (src/<lib>-<version>).
vdir = $(OUT)/$(notdir $(1))
stamp = $(call vdir,$(1))/.built
inst = $(abspath $(call vdir,$(1)))/install

ALL := $(foreach s,SDL2 BULLET RECAST ZLIB LIBPNG FREETYPE HARFBUZZ FRIBIDI SQLITE,$(if $($(s)_SRC),$(call stamp,$($(s)_SRC))))

.PHONY: all
all: $(ALL)

# --- CMake projects --------------------------------------------------------------------------
define cmake_lib
	rm -rf $(call vdir,$(1))/build $(call vdir,$(1))/install
	mkdir -p $(call vdir,$(1))/build
	cd $(call vdir,$(1))/build && emcmake cmake $(abspath $(1)) $(CMAKE_COMMON) \
	  -DCMAKE_INSTALL_PREFIX=$(call inst,$(1)) $(2) > configure.log 2>&1 || { tail -40 configure.log; exit 1; }
	+$(MAKE) -C $(call vdir,$(1))/build install > $(call vdir,$(1))/build/make.log 2>&1 || { tail -40 $(call vdir,$(1))/build/make.log; exit 1; }
	touch $@
endef

# zlib's CMake build renames headers inside the source tree; its configure builds out of tree.
$(call stamp,$(ZLIB_SRC)):
	rm -rf $(call vdir,$(ZLIB_SRC))/build $(call vdir,$(ZLIB_SRC))/install
	mkdir -p $(call vdir,$(ZLIB_SRC))/build
	cd $(call vdir,$(ZLIB_SRC))/build && emconfigure $(abspath $(ZLIB_SRC))/configure --static \
	  --prefix=$(call inst,$(ZLIB_SRC)) > configure.log 2>&1 || { tail -40 configure.log; exit 1; }
	+$(MAKE) -C $(call vdir,$(ZLIB_SRC))/build libz.a > $(call vdir,$(ZLIB_SRC))/build/make.log 2>&1 \
	  || { tail -40 $(call vdir,$(ZLIB_SRC))/build/make.log; exit 1; }
	mkdir -p $(call inst,$(ZLIB_SRC))/lib $(call inst,$(ZLIB_SRC))/include
	cp $(call vdir,$(ZLIB_SRC))/build/libz.a $(call inst,$(ZLIB_SRC))/lib/
	cp $(call vdir,$(ZLIB_SRC))/build/zconf.h $(abspath $(ZLIB_SRC))/zlib.h $(call inst,$(ZLIB_SRC))/include/
	touch $@

$(call stamp,$(LIBPNG_SRC)): $(call stamp,$(ZLIB_SRC))
	$(call cmake_lib,$(LIBPNG_SRC),-DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
	  -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DSKIP_INSTALL_PROGRAMS=ON \
	  -DZLIB_INCLUDE_DIR=$(call inst,$(ZLIB_SRC))/include -DZLIB_LIBRARY=$(call inst,$(ZLIB_SRC))/lib/libz.a)

# FreeType reads gzip-compressed fonts with our zlib: without one it compiles in a copy of its own,
# whose exported symbols clash with zlib's at the link.
$(call stamp,$(FREETYPE_SRC)): $(call stamp,$(ZLIB_SRC))
	$(call cmake_lib,$(FREETYPE_SRC),-DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
	  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
	  -DZLIB_INCLUDE_DIR=$(call inst,$(ZLIB_SRC))/include -DZLIB_LIBRARY=$(call inst,$(ZLIB_SRC))/lib/libz.a)

$(call stamp,$(HARFBUZZ_SRC)): $(call stamp,$(FREETYPE_SRC))
	$(call cmake_lib,$(HARFBUZZ_SRC),-DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=ON -DHB_HAVE_GLIB=OFF \
	  -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF -DHB_BUILD_UTILS=OFF \
	  -DFREETYPE_INCLUDE_DIR_ft2build=$(call inst,$(FREETYPE_SRC))/include/freetype2 \
	  -DFREETYPE_INCLUDE_DIR_freetype2=$(call inst,$(FREETYPE_SRC))/include/freetype2 \
	  -DFREETYPE_LIBRARY=$(call inst,$(FREETYPE_SRC))/lib/libfreetype.a)

$(call stamp,$(BULLET_SRC)):
	$(call cmake_lib,$(BULLET_SRC),-DUSE_DOUBLE_PRECISION=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF \
	  -DBUILD_CPU_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF \
	  -DBUILD_UNIT_TESTS=OFF -DBUILD_BULLET3=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
	  -DUSE_GLUT=OFF -DENABLE_VHACD=OFF -DINSTALL_LIBS=ON -DINSTALL_CMAKE_FILES=OFF)

$(call stamp,$(RECAST_SRC)):
	$(call cmake_lib,$(RECAST_SRC),-DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF \
	  -DRECASTNAVIGATION_EXAMPLES=OFF)

$(call stamp,$(SDL2_SRC)):
	$(call cmake_lib,$(SDL2_SRC),-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF)

# --- configure projects ----------------------------------------------------------------------
# fribidi ships its generated tables, so only lib/ is built (the table generators would have to
# run on the build machine).
$(call stamp,$(FRIBIDI_SRC)):
	rm -rf $(call vdir,$(FRIBIDI_SRC))/build $(call vdir,$(FRIBIDI_SRC))/install
	mkdir -p $(call vdir,$(FRIBIDI_SRC))/build
	cd $(call vdir,$(FRIBIDI_SRC))/build && emconfigure $(abspath $(FRIBIDI_SRC))/configure \
	  --prefix=$(call inst,$(FRIBIDI_SRC)) --disable-shared --enable-static --disable-docs \
	  > configure.log 2>&1 || { tail -40 configure.log; exit 1; }
	+$(MAKE) -C $(call vdir,$(FRIBIDI_SRC))/build/lib install > $(call vdir,$(FRIBIDI_SRC))/build/make.log 2>&1 \
	  || { tail -40 $(call vdir,$(FRIBIDI_SRC))/build/make.log; exit 1; }
	touch $@

# SQLite generates its parser and amalgamation with small host tools (BCC) and tclsh.
$(call stamp,$(SQLITE_SRC)):
	rm -rf $(call vdir,$(SQLITE_SRC))/build $(call vdir,$(SQLITE_SRC))/install
	mkdir -p $(call vdir,$(SQLITE_SRC))/build
	cd $(call vdir,$(SQLITE_SRC))/build && emconfigure $(abspath $(SQLITE_SRC))/configure \
	  --prefix=$(call inst,$(SQLITE_SRC)) --disable-shared --enable-static --disable-tcl \
	  --disable-readline --disable-editline --disable-threadsafe --disable-load-extension \
	  > configure.log 2>&1 || { tail -40 configure.log; exit 1; }
	gcc -o $(call vdir,$(SQLITE_SRC))/build/lemon $(abspath $(SQLITE_SRC))/tool/lemon.c
	cp $(abspath $(SQLITE_SRC))/tool/lempar.c $(call vdir,$(SQLITE_SRC))/build/
	+$(MAKE) -C $(call vdir,$(SQLITE_SRC))/build BCC=gcc lib_install sqlite3.h \
	  > $(call vdir,$(SQLITE_SRC))/build/make.log 2>&1 || { tail -40 $(call vdir,$(SQLITE_SRC))/build/make.log; exit 1; }
	mkdir -p $(call inst,$(SQLITE_SRC))/include
	cp $(call vdir,$(SQLITE_SRC))/build/sqlite3.h $(abspath $(SQLITE_SRC))/src/sqlite3ext.h $(call inst,$(SQLITE_SRC))/include/
	touch $@
