# Animation: one Viseme event, composed and shown (target: at most 0.2 ms for the big styles, no allocation).
add_executable(bench_animation_viseme animation_viseme_bench.cpp)
target_link_libraries(bench_animation_viseme PRIVATE quorp_animation quorp_animation_qt Qt6::Gui benchmark::benchmark)
quorp_apply_warnings(bench_animation_viseme)
