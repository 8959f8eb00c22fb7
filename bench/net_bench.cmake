# Benchmarks of the network waits (included from bench/CMakeLists.txt).
add_executable(bench_net_wait ${CMAKE_CURRENT_LIST_DIR}/net_wait_bench.cpp)
target_link_libraries(bench_net_wait PRIVATE quorp_net_ui quorp_platform_qt benchmark::benchmark)
quorp_apply_warnings(bench_net_wait)

add_executable(bench_update_check ${CMAKE_CURRENT_LIST_DIR}/update_check_bench.cpp)
target_link_libraries(bench_update_check PRIVATE quorp_net_ui quorp_platform_qt benchmark::benchmark)
quorp_apply_warnings(bench_update_check)
