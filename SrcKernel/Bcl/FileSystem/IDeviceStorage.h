#pragma once
// What the IO server asks of the device: the external storage folder and its sizes, and
// the app's package name. The client shell installs the device's answers at its start;
// until then (and after SetDeviceStorage(nullptr)) the default answers as a device
// without those queries: an empty folder, 0 bytes, and the engine's package name.
#include <string>

class IDeviceStorage {
public:
    virtual ~IDeviceStorage() {}
    virtual std::string GetExtStorageDir();
    virtual long long GetExtStorageTotalSize();
    virtual long long GetExtStorageAvailSize();
    virtual std::string GetPackageName();
};

// The installed answers (never null). The object must outlive its installation.
IDeviceStorage* GetDeviceStorage();
void SetDeviceStorage(IDeviceStorage* storage);
