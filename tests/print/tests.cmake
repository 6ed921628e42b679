kolvar_add_test(print pagination)
kolvar_add_test(print pagevariables)
kolvar_add_test(print printerdocument)
kolvar_add_test(print jcprintabletextview)
kolvar_add_test(print fontsubstitutes)
kolvar_add_test(print longdocuments)
kolvar_add_test(print pdfunderlay)
kolvar_add_test(print printthread)
kolvar_add_test(print htmltemplates)

# Developer program that writes sample prints to look at; not part of the test run.
add_executable(print_samplepdf print/samplepdf.cpp)
target_link_libraries(print_samplepdf PRIVATE kolvar_core)
kolvar_add_test(print sharedlayout)
