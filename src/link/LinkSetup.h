#pragma once

#include <QString>

class Tmcf;

// What the main window lends every exchange with the controller: the one link,
// the port and bus address fields as they stand at the moment of asking, and
// the rule that picks the link's timeouts.
class LinkSetup
{
public:
    virtual ~LinkSetup() = default;

    virtual QString programDir() const = 0; // ends with '/'
    virtual Tmcf& link() = 0;
    virtual void selectLinkTimeouts() = 0;
    virtual int comPortNumber() const = 0; // 0 when no port is selected
    virtual int busAddress() const = 0;
};
