kolvar_add_test(statement reporttext)
