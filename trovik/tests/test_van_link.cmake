# Talks to the simulated VAN host in-process.
target_link_libraries(${test_name} PRIVATE van_sim)
