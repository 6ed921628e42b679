target_sources(kolvar_core PRIVATE backup.cpp backup.h ziprunner.cpp ziprunner.h)
