# Checks that the version set in project() is the one the program, debian/changelog and the
# metainfo's newest release give.
# Usage: cmake -DVERSION=V -DKELVARA_EXE=... -DCHANGELOG=... -DMETAINFO=... -P check_version.cmake
set(failures "")

execute_process(COMMAND ${KELVARA_EXE} --version OUTPUT_VARIABLE said RESULT_VARIABLE status
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0 OR NOT said STREQUAL "kelvara ${VERSION}")
    string(APPEND failures "\n  kelvara --version says '${said}' (exit ${status})")
endif()

# The changelog's first line: "kelvara (VERSION) DISTRIBUTION; urgency=...".
file(STRINGS ${CHANGELOG} head LIMIT_COUNT 1)
if(NOT head MATCHES "^kelvara \\(([^)]+)\\) ")
    string(APPEND failures "\n  ${CHANGELOG}: its first line names no kelvara version: '${head}'")
elseif(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    string(APPEND failures "\n  ${CHANGELOG}: version ${CMAKE_MATCH_1}")
endif()

# The metainfo lists its releases newest first.
file(READ ${METAINFO} metainfo)
if(NOT metainfo MATCHES "<release [^>]*version=\"([^\"]+)\"")
    string(APPEND failures "\n  ${METAINFO}: no release")
elseif(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    string(APPEND failures "\n  ${METAINFO}: newest release ${CMAKE_MATCH_1}")
endif()

if(failures)
    message(FATAL_ERROR "The version is ${VERSION} (CMakeLists.txt, project()), but:${failures}")
endif()
message(STATUS "kelvara --version, ${CHANGELOG} and ${METAINFO}: ${VERSION}")
