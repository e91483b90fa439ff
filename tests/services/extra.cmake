# The local HTTP server of the shared test support uses Debian's compiled cpp-httplib.
target_link_libraries(pellix_test_support PUBLIC cpp-httplib)
