kolvar_add_test(package packagefiles)
kolvar_add_ui_test(package packagerun)
