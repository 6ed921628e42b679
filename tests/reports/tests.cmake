kolvar_add_test(reports customreport)
