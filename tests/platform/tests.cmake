kolvar_add_test(platform settings)
kolvar_add_test(platform value)
kolvar_add_test(platform localization)
