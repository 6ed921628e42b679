kolvar_add_test(app backup)
kolvar_add_test(app storage)
kolvar_add_ui_test(app startup)
kolvar_add_ui_test(app exchange)
