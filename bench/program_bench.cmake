# The reference program of bench/idle_cpu.py, and the settings file's loading.
add_executable(bench_bare_qt_timer bare_qt_timer.cpp)
target_link_libraries(bench_bare_qt_timer PRIVATE Qt6::Widgets)
quorp_apply_warnings(bench_bare_qt_timer)

add_executable(bench_settings_load settings_load_bench.cpp)
target_link_libraries(bench_settings_load PRIVATE quorp_settings benchmark::benchmark)
quorp_apply_warnings(bench_settings_load)
