kolvar_add_test(model records)
kolvar_add_test(model archive)
