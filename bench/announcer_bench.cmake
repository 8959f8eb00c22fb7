# The window announcer's pass (included from bench/CMakeLists.txt). Needs an X display: run it under
# xvfb-run, or on the desktop.
add_executable(bench_window_check ${CMAKE_CURRENT_LIST_DIR}/window_check_bench.cpp)
target_link_libraries(bench_window_check PRIVATE quorp_announcer quorp_platform_x11 benchmark::benchmark)
quorp_apply_warnings(bench_window_check)
