// A shared library that loads fine but is not libserialport.
extern "C" __attribute__((visibility("default"))) int not_serialport() { return 0; }
