# The seed corpora of the fuzz targets, replayed in every test run with any compiler.
function(kolvar_fuzz_corpus target)
    add_executable(fuzz_${target}_regression fuzz/regression.cpp fuzz/fuzz_${target}.cpp)
    target_link_libraries(fuzz_${target}_regression PRIVATE kolvar_core)
    add_test(NAME fuzz/${target}_corpus
             COMMAND fuzz_${target}_regression ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${target})
    set_tests_properties(fuzz/${target}_corpus PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                         TIMEOUT 300)
    kolvar_german_locale(fuzz/${target}_corpus)
endfunction()

kolvar_fuzz_corpus(archive)
kolvar_fuzz_corpus(xmlplist)
kolvar_fuzz_corpus(csv)
