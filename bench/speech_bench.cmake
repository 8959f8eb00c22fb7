# The espeak-ng engine: latency from speak() to the stream and the first viseme, word timing, CPU cost.
add_executable(bench_speech_engine speech_engine_bench.cpp)
target_link_libraries(bench_speech_engine PRIVATE quorp_speech_espeak benchmark::benchmark)
quorp_apply_warnings(bench_speech_engine)
