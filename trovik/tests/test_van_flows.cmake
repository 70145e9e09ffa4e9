# Talks to the simulated VAN host in-process.
target_link_libraries(${test_name} PRIVATE van_sim)
target_link_libraries(${test_name} PRIVATE signpad_sim)
