# Helpers that give every library of the program the same shape.
#
# quorp_rules_library(name SOURCES ... [LINKS ...])
#   Rules and formats: standard C++ only. Such a library must never link a Qt target, directly or through
#   another library; quorp_check_rules_libraries() fails the configure step when one does, and since Qt's
#   include directories only arrive through its targets, a stray Qt include does not compile either.
# quorp_qt_library(name SOURCES ... [LINKS ...])
#   Windows, platform back ends and anything else that needs Qt.

set(QUORP_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wconversion)
# A warning is a fault to mend, not noise to scroll past: the build stops at the first one. Turn it off
# only to try a newer compiler (-DQUORP_WARNINGS_AS_ERRORS=OFF).
option(QUORP_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" ON)
if(QUORP_WARNINGS_AS_ERRORS)
    list(APPEND QUORP_WARNINGS -Werror)
endif()

function(quorp_apply_warnings target)
    target_compile_options(${target} PRIVATE ${QUORP_WARNINGS})
endfunction()

function(quorp_rules_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
    quorp_apply_warnings(${name})
    set_property(GLOBAL APPEND PROPERTY QUORP_RULES_LIBRARIES ${name})
endfunction()

function(quorp_qt_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
    quorp_apply_warnings(${name})
endfunction()

# quorp_test(name SOURCES ... LINKS ... [LABELS ...]): one GoogleTest executable, registered with CTest.
function(quorp_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock GTest::gtest_main)
    quorp_apply_warnings(${name})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

function(_quorp_collect_links target out)
    set(seen ${${out}})
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(ilinks ${target} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links ilinks)
        if(NOT link OR link IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${link})
        if(TARGET ${link})
            get_target_property(aliased ${link} ALIASED_TARGET)
            if(aliased)
                list(APPEND seen ${aliased})
            endif()
            get_target_property(type ${link} TYPE)
            if(NOT type STREQUAL "INTERFACE_LIBRARY" OR NOT link MATCHES "^Qt")
                _quorp_collect_links(${link} seen)
            endif()
        endif()
    endforeach()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(quorp_check_rules_libraries)
    get_property(libs GLOBAL PROPERTY QUORP_RULES_LIBRARIES)
    foreach(lib IN LISTS libs)
        set(all "")
        _quorp_collect_links(${lib} all)
        foreach(link IN LISTS all)
            if(link MATCHES "^Qt[0-9]*::" OR link MATCHES "^Qt[0-9]")
                message(FATAL_ERROR "${lib} holds rules and formats and must not link Qt, but it links ${link}")
            endif()
        endforeach()
    endforeach()
endfunction()
