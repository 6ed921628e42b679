kolvar_add_test(model records)
kolvar_add_test(model archive)
# libplist reads what the codec writes, as an independent reader.
target_link_libraries(tst_archive PRIVATE PkgConfig::PLIST)
kolvar_add_test(model managedobjectserialization)
