# Power history benchmarks: ampora_add_bench(...)
