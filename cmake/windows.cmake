# The Windows program, ripples.exe, with mingw-w64 against Allegro 4.4 built
# from Debian's source package by tools/windows-allegro.sh (a static
# liballeg.a under RIPPLES_WINDOWS_ALLEGRO), and the core's unit tests and
# table dump, which ctest runs under wine64.
set(RIPPLES_WINDOWS_ALLEGRO "${PROJECT_SOURCE_DIR}/build-windows/allegro/install"
    CACHE PATH "Allegro for Windows: the prefix tools/windows-allegro.sh installed into")

# SSE2 arithmetic (x86-64's own), every operation rounded to its type; and
# everything linked in statically, so that only Windows' own DLLs are needed.
add_compile_options(-msse2 -mfpmath=sse)
add_link_options(-static -static-libgcc -static-libstdc++)

add_library(ripples_allegro INTERFACE)
target_include_directories(ripples_allegro SYSTEM INTERFACE ${RIPPLES_WINDOWS_ALLEGRO}/include)
target_compile_definitions(ripples_allegro INTERFACE ALLEGRO_STATICLINK)
target_link_libraries(ripples_allegro INTERFACE ${RIPPLES_WINDOWS_ALLEGRO}/lib/liballeg.a
                      kernel32 user32 gdi32 comdlg32 ole32 dinput ddraw dxguid winmm dsound)
ripples_desktop_library()

# The exe's resources (data/windows/ripples.rc.in): the manifest, the icon
# packed from the Linux icons by tools/ico.py, the version information.
enable_language(RC)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(RIPPLES_ICO ${CMAKE_BINARY_DIR}/ripples.ico)
set(RIPPLES_MANIFEST ${CMAKE_BINARY_DIR}/ripples.manifest)
set(RIPPLES_VERSION_QUAD "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},0,0")
set(RIPPLES_VERSION_QUAD_DOTS "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0")
configure_file(data/windows/ripples.manifest ${RIPPLES_MANIFEST} @ONLY)
configure_file(data/windows/ripples.rc.in ${CMAKE_BINARY_DIR}/ripples.rc @ONLY)
file(GLOB RIPPLES_ICON_PNGS ${PROJECT_SOURCE_DIR}/data/icons/*/ripples.png)
add_custom_command(OUTPUT ${RIPPLES_ICO}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/ico.py ${RIPPLES_ICO} ${PROJECT_SOURCE_DIR}/data/icons
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/ico.py ${RIPPLES_ICON_PNGS})
set_source_files_properties(${CMAKE_BINARY_DIR}/ripples.rc PROPERTIES OBJECT_DEPENDS "${RIPPLES_ICO};${RIPPLES_MANIFEST}")

add_executable(ripples
  ${CMAKE_BINARY_DIR}/ripples.rc
  src/windows/main.cpp
  src/desktop/options.cpp
  src/windows/borderless.cpp
  src/windows/console.cpp
  src/windows/display.cpp
  src/windows/foreground.cpp
  src/windows/front_end.cpp
  src/windows/tick.cpp)
target_link_libraries(ripples PRIVATE ripples_desktop)
# Windows Vista (6.0) is the least it needs (GetTickCount64, through the
# static winpthreads): said in the header, so that older Windows refuse it
# with their own message rather than a missing entry point.
target_link_options(ripples PRIVATE -mconsole -Wl,--major-subsystem-version,6,--minor-subsystem-version,0
                    -Wl,--major-os-version,6,--minor-os-version,0)
target_compile_definitions(ripples PRIVATE RIPPLES_VERSION="${PROJECT_VERSION}")
ripples_warnings(ripples)

# The zip for Windows users: the program (stripped: the symbols stay in
# the build's own ripples.exe, for debugging), and its README and the
# licences of all it holds, as Windows text (tools/windows_texts.py).
set(RIPPLES_ZIP ripples-${PROJECT_VERSION}-windows-x86_64)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${RIPPLES_ZIP}.zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${RIPPLES_ZIP} ${RIPPLES_ZIP}.zip
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RIPPLES_ZIP}
  COMMAND ${CMAKE_STRIP} -o ${RIPPLES_ZIP}/ripples.exe $<TARGET_FILE:ripples>
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/windows_texts.py ${RIPPLES_ZIP}
          ${RIPPLES_WINDOWS_ALLEGRO}/share/allegro-license.txt
  COMMAND ${CMAKE_COMMAND} -E tar cf ${RIPPLES_ZIP}.zip --format=zip ${RIPPLES_ZIP}
  DEPENDS ripples ${PROJECT_SOURCE_DIR}/data/windows/README.txt ${PROJECT_SOURCE_DIR}/data/windows/LICENSE.txt
          ${PROJECT_SOURCE_DIR}/tools/windows_texts.py
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
add_custom_target(windows_zip ALL DEPENDS ${CMAKE_BINARY_DIR}/${RIPPLES_ZIP}.zip)

# The core's unit tests and the table dump, with GoogleTest built here from
# Debian's sources (googletest, /usr/src/googletest).
option(RIPPLES_TESTS "Build the core's tests" ON)
if(RIPPLES_TESTS AND EXISTS /usr/src/googletest/CMakeLists.txt)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  enable_testing()
  include(GoogleTest)
  add_executable(unit_tests tests/test_waves.cpp tests/test_picture.cpp tests/test_dialogue.cpp
                            tests/test_render.cpp tests/test_refresh.cpp)
  target_link_libraries(unit_tests PRIVATE ripples_core GTest::gtest_main)
  ripples_warnings(unit_tests)
  add_test(NAME unit_tests COMMAND unit_tests)
  set_tests_properties(unit_tests PROPERTIES LABELS unit TIMEOUT 600
                       ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all")
  add_executable(dump_tables tests/dump_tables.cpp)
  target_link_libraries(dump_tables PRIVATE ripples_core)
  # Ctrl+Break for a program in a terminal, which has no such key.
  add_executable(console_break tests/console_break.cpp)
  ripples_warnings(console_break)

  # ripples.exe as the zip ships it (tools/test-windows.sh unpacks it and
  # makes the prefix), under Wine on private Xvfb servers; the command line
  # is compared with the native build's program. The rate check is labelled
  # timing, as the Linux one is.
  set(RIPPLES_NATIVE_BUILD "${PROJECT_SOURCE_DIR}/build" CACHE PATH "The native build, for the Linux program's answers")
  set(wine_env "RIPPLES_EXE=${CMAKE_BINARY_DIR}/unzipped/${RIPPLES_ZIP}/ripples.exe"
      "RIPPLES_BINARY=${RIPPLES_NATIVE_BUILD}/ripples" "RIPPLES_CONSOLE_BREAK=$<TARGET_FILE:console_break>"
      "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix"
      "WINEDEBUG=-all" "PYTHONDONTWRITEBYTECODE=1")
  foreach(suite test_windows_exe test_windows test_windows_ends test_windows_timing)
    add_test(NAME ${suite} COMMAND ${Python3_EXECUTABLE} -m unittest -v ${suite}
             WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests)
    set_tests_properties(${suite} PROPERTIES ENVIRONMENT "${wine_env}" LABELS binary TIMEOUT 900)
  endforeach()
  set_tests_properties(test_windows_timing PROPERTIES LABELS "binary;timing" RUN_SERIAL TRUE)
endif()
