# Talks to the simulated sign pad in-process; compares with libqrencode.
target_link_libraries(${test_name} PRIVATE signpad_sim PkgConfig::QRENCODE)
