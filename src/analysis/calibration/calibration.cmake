# The fairness report's calibration, simulated once when the program is built, by a small
# program of the analysis's own code (the chance model and the span judge). It is built
# optimised and without the sanitizers in every build type: it only writes a table.
set(KELVARA_CALIBRATION_INC ${CMAKE_CURRENT_BINARY_DIR}/generated/fairness_calibration.inc)
add_executable(make_fairness_calibration
    ${CMAKE_CURRENT_LIST_DIR}/make_fairness_calibration.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../chance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../fairness_judge.cpp)
target_include_directories(make_fairness_calibration PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
find_package(Threads REQUIRED)
target_link_libraries(make_fairness_calibration PRIVATE Boost::headers Threads::Threads)
target_compile_options(make_fairness_calibration PRIVATE -O2 -fno-sanitize=all)
target_link_options(make_fairness_calibration PRIVATE -fno-sanitize=all)
add_custom_command(
    OUTPUT ${KELVARA_CALIBRATION_INC}
    COMMAND make_fairness_calibration ${KELVARA_CALIBRATION_INC}
    DEPENDS make_fairness_calibration
    COMMENT "Simulating the fairness report's calibration")
