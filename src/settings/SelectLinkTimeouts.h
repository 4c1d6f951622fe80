#pragma once

class SettingsStore;
class Tmcf;

// Sets the link's RetryCount and ByteWaitCount from the direct-cable keys, or
// from the modem keys while a modem line is up. Called before every exchange.
void SelectLinkTimeouts(Tmcf& link, const SettingsStore& store, bool modemLineInUse);
