# Talks to the simulated VAN host and sign pad in-process.
target_link_libraries(${test_name} PRIVATE van_sim signpad_sim)
