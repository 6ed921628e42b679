# The seed corpora of the fuzz targets, replayed in every test run with any compiler.
function(kolvar_fuzz_corpus target)
    add_executable(fuzz_${target}_regression fuzz/regression.cpp fuzz/fuzz_${target}.cpp)
    target_link_libraries(fuzz_${target}_regression PRIVATE kolvar_core)
    kolvar_add_test_command(fuzz/${target}_corpus $<TARGET_FILE:fuzz_${target}_regression>
                            ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${target})
    set_tests_properties(fuzz/${target}_corpus PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                         TIMEOUT 300)
    kolvar_german_locale(fuzz/${target}_corpus)
endfunction()

kolvar_fuzz_corpus(archive)
kolvar_fuzz_corpus(xmlplist)
kolvar_fuzz_corpus(csv)

# The importers' target, once per importer, over its corpus (the CSV import shares the parser's).
set(KOLVAR_FUZZ_IMPORTERS csvimport kolpro kollumo kolmm)
foreach(importer ${KOLVAR_FUZZ_IMPORTERS})
    list(FIND KOLVAR_FUZZ_IMPORTERS ${importer} index)
    math(EXPR index "${index} + 1")
    set(corpus ${importer})
    if(importer STREQUAL "csvimport")
        set(corpus csv)
    endif()
    add_executable(fuzz_${importer}_regression fuzz/regression.cpp fuzz/fuzz_import.cpp)
    target_compile_definitions(fuzz_${importer}_regression PRIVATE KOLVAR_FUZZ_IMPORTER=${index})
    target_link_libraries(fuzz_${importer}_regression PRIVATE kolvar_core)
    kolvar_add_test_command(fuzz/${importer}_corpus $<TARGET_FILE:fuzz_${importer}_regression>
                            ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${corpus})
    set_tests_properties(fuzz/${importer}_corpus PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                         TIMEOUT 300)
    kolvar_german_locale(fuzz/${importer}_corpus)
endforeach()
