# Battery model benchmarks: one refresh and one realtime reading on a fake
# power_supply folder.
ampora_add_bench(BatteryBench SOURCES BatteryBench.cpp LIBS AmporaModel)
