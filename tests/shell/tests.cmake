kolvar_add_test(shell shellcore)
