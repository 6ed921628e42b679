# Files handed over from the desktop and the one running instance per user.
target_sources(kolvar_core PRIVATE
    fileopendispatcher.cpp fileopendispatcher.h
    importerregistry.cpp importerregistry.h
    singleinstance.cpp singleinstance.h
)
