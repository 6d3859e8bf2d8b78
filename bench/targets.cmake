# One line per benchmark: velvora_bench(name source libs...)
velvora_bench(bench_skin_unpack bench_skin_unpack.cpp velvora_engine_skindata ZLIB::ZLIB)
velvora_bench(bench_decode bench_decode.cpp velvora_platform_audio)
velvora_bench(bench_canvas bench_canvas.cpp velvora_platform_graphics PkgConfig::PIXMAN)
