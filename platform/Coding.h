#pragma once
// What an object adopts to be written into a keyed archive and read back from
// one (KeyedObjectArchiver, KeyedObjectUnarchiver). A class that can be read
// back also registers itself with KeyedObjectUnarchiver::registerClass under
// its class name: only registered names are ever instantiated from an archive.

namespace platform {

class KeyedObjectArchiver;
class KeyedObjectUnarchiver;

class Coding {
 public:
  virtual ~Coding() = default;
  // Writes the object's state under its own keys.
  virtual void encodeWithCoder(KeyedObjectArchiver& coder) const = 0;
  // Initialises a newly allocated object from the keys of its archived form;
  // false (with a log line) when they are missing or unusable.
  virtual bool initWithCoder(KeyedObjectUnarchiver& coder) = 0;
};

}  // namespace platform
