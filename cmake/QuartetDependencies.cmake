# Every external dependency, found once, as imported targets that the modules
# link by name. All are Debian packages installed by scripts/setup.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

# The engine's SDL backends, the client window and the image tests.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET GLOBAL sdl2 SDL2_image SDL2_ttf)
# The configuration property list.
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET GLOBAL pugixml)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET GLOBAL SDL2_mixer)
# Finding a CJK font for labels and boxes.
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET GLOBAL fontconfig)
# The kept game records of the client and the server.
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET GLOBAL sqlite3)
# Drawing the image resources at build time, and the benchmark chart.
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo cairo-ft)

# Header-only: rapidjson (every JSON text) and standalone Asio (the server).
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
add_library(quartet_rapidjson INTERFACE)
target_include_directories(quartet_rapidjson SYSTEM INTERFACE ${RAPIDJSON_INCLUDE_DIR})

find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
add_library(quartet_asio INTERFACE)
target_include_directories(quartet_asio SYSTEM INTERFACE ${ASIO_INCLUDE_DIR})
# Asio picks aligned_alloc or operator new by whether the standard library's
# configuration was read before its own, which varies with the order of a
# file's includes; one choice for every file keeps allocation and release paired.
target_compile_definitions(quartet_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED
                                                  ASIO_DISABLE_STD_ALIGNED_ALLOC)
target_link_libraries(quartet_asio INTERFACE Threads::Threads)

# Header-only too: CLI11, the command lines of the client, the server and the arena.
find_path(CLI11_INCLUDE_DIR CLI/CLI.hpp REQUIRED)
add_library(quartet_cli11 INTERFACE)
target_include_directories(quartet_cli11 SYSTEM INTERFACE ${CLI11_INCLUDE_DIR})

if(QUARTET_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(QUARTET_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
