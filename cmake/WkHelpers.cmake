# Shared build rules of the feature folders.

set(WK_WARNINGS -Wall -Wextra -Wpedantic)

# A core library: standard library, platform and other core targets only. It never links Qt,
# so a Qt include in a core file does not compile.
function(wk_add_core_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${WK_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endfunction()

# A gui library: Qt Widgets on top of core targets.
function(wk_add_gui_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${WK_WARNINGS})
    target_link_libraries(${name} PUBLIC Qt6::Widgets ${ARG_LIBS})
endfunction()

# One test suite: one GoogleTest executable registered as one CTest test named after it.
# LABEL is unit, gui or firebird; gui suites run on the offscreen platform.
function(wk_add_test name)
    cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(NOT ARG_LABEL STREQUAL "gui")
        set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    endif()
    target_compile_options(${name} PRIVATE ${WK_WARNINGS})
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name})
    if(NOT ARG_LABEL)
        set(ARG_LABEL unit)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 600)
    endif()
    set(env "WK_SOURCE_DIR=${CMAKE_SOURCE_DIR}" "WK_BINARY_DIR=${CMAKE_BINARY_DIR}" ${ARG_ENV})
    if(ARG_LABEL STREQUAL "gui")
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
    endif()
    set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT}
                                            ENVIRONMENT "${env}")
endfunction()
