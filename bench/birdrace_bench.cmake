# The bird race: one tick of the model, and one frame of the track painted from it (a tick lasts 20 ms).
add_executable(bench_birdrace birdrace_bench.cpp)
target_link_libraries(bench_birdrace PRIVATE quorp_birdrace_ui benchmark::benchmark)
quorp_apply_warnings(bench_birdrace)
