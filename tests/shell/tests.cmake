kolvar_add_test(shell shellcore)
kolvar_add_ui_test(shell forms shell/formserver.h)
