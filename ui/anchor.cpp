// Does nothing: an empty function with no parameters and no result.
void OrteluiAnchor() {}
