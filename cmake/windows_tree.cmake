# What the Windows tree takes from the build machine, and how its tests run.

# The command line's JSON library is header-only. The target's compiler sees
# a staging folder holding only its headers, never the build machine's
# /usr/include.
set(MV4700_STAGING_INCLUDE ${CMAKE_BINARY_DIR}/staging/include)
file(COPY /usr/include/nlohmann DESTINATION ${MV4700_STAGING_INCLUDE})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${MV4700_STAGING_INCLUDE}
  INTERFACE_INCLUDE_DIRECTORIES ${MV4700_STAGING_INCLUDE})

# The Windows headers without their rarely used parts, and no min/max macros.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)

# mv4700-sim runs on the build machine: the end-to-end tests under wine take
# it from the Linux tree, and the Linux mv4700 to time a flash against.
set(MV4700_HOST_SIM ${CMAKE_SOURCE_DIR}/build/default/sim/mv4700-sim CACHE FILEPATH
    "mv4700-sim built for the build machine, for the tests under wine")
set(MV4700_HOST_CLI ${CMAKE_SOURCE_DIR}/build/default/cli/mv4700 CACHE FILEPATH
    "The Linux mv4700, whose flash the tests under wine time beside mv4700.exe's")
set(MV4700_WINE /usr/lib/wine/wine64 CACHE FILEPATH "wine for 64-bit programs")

# windows_tree_tests(): GoogleTest built for the target, and the test
# programs, run under wine with one wine prefix for the whole run.
macro(windows_tree_tests)
  if(MV4700_TESTS)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    enable_testing()
    include(cmake/test_labels.cmake)
    add_subdirectory(tests/windows)
  endif()
endmacro()
