# Talks to the simulated sign pad in-process.
target_link_libraries(${test_name} PRIVATE signpad_sim)
