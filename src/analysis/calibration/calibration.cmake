# What the analysis reads from tables made once when the program is built, by small programs of
# its own code, optimised and without the sanitizers in every build type (they only write
# tables), and run again only when their sources change:
# - the exact distribution of the sum of squared counts of up to 12 fair draws;
# - the fairness report's calibration, simulated with the chance model and the span judge
#   (which read the first table).
set(KELVARA_SQUARED_COUNT_INC ${CMAKE_CURRENT_BINARY_DIR}/generated/squared_count_tables.inc)
set(KELVARA_CALIBRATION_INC ${CMAKE_CURRENT_BINARY_DIR}/generated/fairness_calibration.inc)
find_package(Threads REQUIRED)

function(kelvara_table_program name)
    add_executable(${name} ${ARGN})
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
                                               ${CMAKE_CURRENT_BINARY_DIR}/generated)
    target_link_libraries(${name} PRIVATE Boost::headers Threads::Threads)
    target_compile_options(${name} PRIVATE -O2 -fno-sanitize=all)
    target_link_options(${name} PRIVATE -fno-sanitize=all)
endfunction()

kelvara_table_program(make_squared_count_tables
    ${CMAKE_CURRENT_LIST_DIR}/make_squared_count_tables.cpp)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/generated)
add_custom_command(
    OUTPUT ${KELVARA_SQUARED_COUNT_INC}
    COMMAND make_squared_count_tables ${KELVARA_SQUARED_COUNT_INC}
    DEPENDS make_squared_count_tables
    COMMENT "Computing the exact distribution of the counts of up to 12 draws")
# One target makes the table; the programs that read it wait for it (a file listed in two
# targets' sources could be written by both at once).
add_custom_target(kelvara_squared_count_tables DEPENDS ${KELVARA_SQUARED_COUNT_INC})

kelvara_table_program(make_fairness_calibration
    ${CMAKE_CURRENT_LIST_DIR}/make_fairness_calibration.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../chance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../chance_spread.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../fairness_judge.cpp)
add_dependencies(make_fairness_calibration kelvara_squared_count_tables)
add_custom_command(
    OUTPUT ${KELVARA_CALIBRATION_INC}
    COMMAND make_fairness_calibration ${KELVARA_CALIBRATION_INC}
    DEPENDS make_fairness_calibration
    COMMENT "Simulating the fairness report's calibration")
