// An empty function with external linkage; calling it does nothing.
void OrtelcoreAnchor() {}
