kolvar_add_test(export datevformatters)
kolvar_add_test(export datevbatch)
kolvar_add_test(export exportfiles)
kolvar_add_test(export workbook)
