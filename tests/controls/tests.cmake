kolvar_add_test(controls transformers)
kolvar_add_test(controls controlgeometry)
kolvar_add_ui_test(controls entryrows)
kolvar_add_ui_test(controls switch)
