# The seed corpus of the archive fuzzer, replayed in every test run.
add_executable(fuzz_archive_regression fuzz/regression.cpp fuzz/fuzz_archive.cpp)
target_link_libraries(fuzz_archive_regression PRIVATE kolvar_core)
add_test(NAME fuzz/archive_corpus
         COMMAND fuzz_archive_regression ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/archive)
set_tests_properties(fuzz/archive_corpus PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
