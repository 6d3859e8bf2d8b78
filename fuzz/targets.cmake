# One line per fuzz target: name and the libraries it links.
velvora_fuzz_target(fuzz_skin_container velvora_engine_skindata)
velvora_fuzz_target(fuzz_skin_ini velvora_engine_skindata)
