kolvar_add_test(foundation csvparser)
