kolvar_add_test(app backup)
kolvar_add_test(app storage)
