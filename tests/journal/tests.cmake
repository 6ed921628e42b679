kolvar_add_test(journal yearreports)
