# Developer program that writes sample prints to look at; not part of the test run.
add_executable(print_samplepdf print/samplepdf.cpp)
target_link_libraries(print_samplepdf PRIVATE kolvar_core)
