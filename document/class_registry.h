// Registries that create document classes by their stored names.
//
// Where a field may hold any of several classes (a slide's image layer, the slides of a show, the
// effects, particle systems and 3D objects of a slide), the reader takes the object header, looks the
// class name up in the registry of that field and lets the registered factory make the object and
// read it. Names are compared unit by unit, case-sensitive, and only in the registry of the field.
// A name that the registry does not know ends the load: the stream has no object lengths, so nothing
// after an unknown object could be read.
//
// Registration happens before the first document is read: each subsystem registers its classes with
// Register<X>(registry, u"ClassName").
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "document/ds_iof_item.h"
#include "document/load_error.h"

// Factory of the classes with the common base B.
template <class B>
class IOF_Virtual_ReaderII {
 public:
  virtual ~IOF_Virtual_ReaderII() = default;
  // A new object with its default values, filled by its reader for the stored version.
  virtual std::unique_ptr<B> Create(DS_IOF_Virtual& ar, std::uint32_t version) const = 0;
  // A new object with its default values (the tools write it to learn a class's defaults).
  virtual std::unique_ptr<B> Make() const = 0;
};

// Factory of class X, which is B or derives from B.
template <class X, class B>
class IOF_Virtual_ReaderT_II final : public IOF_Virtual_ReaderII<B> {
 public:
  std::unique_ptr<B> Create(DS_IOF_Virtual& ar, std::uint32_t version) const override {
    auto object = std::make_unique<X>();
    object->Read(ar, version);
    return object;
  }
  std::unique_ptr<B> Make() const override { return std::make_unique<X>(); }
};

class DS_2D_Light;
class DS_SlideContainer;
class DS_ABObj_Constructor;

// The factories of object constructors (effects, particle systems, 3D objects).
using IOF_Virtual_Reader = IOF_Virtual_ReaderII<DS_ABObj_Constructor>;
template <class X>
using IOF_Virtual_ReaderT = IOF_Virtual_ReaderT_II<X, DS_ABObj_Constructor>;

template <class B>
class ClassRegistry {
 public:
  // `kind` names what the registry's field holds, for messages ("layer").
  explicit ClassRegistry(std::string kind) : kind_(std::move(kind)) {}

  // Replaces an earlier entry of the same name. The factory must live as long as the registry.
  void Add(const ds_string& name, const IOF_Virtual_ReaderII<B>& factory) { factories_[name] = &factory; }

  const IOF_Virtual_ReaderII<B>* Find(const ds_string& name) const {
    const auto it = factories_.find(name);
    return it == factories_.end() ? nullptr : it->second;
  }

  std::size_t Size() const { return factories_.size(); }
  const std::string& Kind() const { return kind_; }

 private:
  std::string kind_;
  std::map<ds_string, const IOF_Virtual_ReaderII<B>*> factories_;
};

// Registers class X under `name`; its factory lives for the whole process.
template <class X, class B>
void Register(ClassRegistry<B>& registry, const ds_string& name) {
  static const IOF_Virtual_ReaderT_II<X, B> factory;
  registry.Add(name, factory);
}

// Reads an object header and the object it opens through the registry of the field.
template <class B>
std::unique_ptr<B> ReadRegistered(const ClassRegistry<B>& registry, DS_IOF_Virtual& ar) {
  const ObjectHeader header = ReadObjectHeader(ar);
  const IOF_Virtual_ReaderII<B>* factory = registry.Find(header.className);
  if (factory == nullptr) {
    throw MediaLoadError("unknown class \"" + ToUtf8(header.className) + "\" where a " + registry.Kind() +
                         " was expected");
  }
  return factory->Create(ar, header.version);
}

// The three registries of the document, made on first use.
ClassRegistry<DS_2D_Light>& LayerRegistry();
ClassRegistry<DS_SlideContainer>& SlideRegistry();
ClassRegistry<DS_ABObj_Constructor>& ConstructorRegistry();

// The polymorphic reads of a slide's image layer, a show's slides and a slide's constructors. They are
// templates only so that this header needs no more than the class names; the callers know the classes.
template <class Layer = DS_2D_Light>
std::unique_ptr<Layer> ReadLayer(DS_IOF_Virtual& ar) {
  return ReadRegistered<Layer>(LayerRegistry(), ar);
}
template <class Slide = DS_SlideContainer>
std::unique_ptr<Slide> ReadSlide(DS_IOF_Virtual& ar) {
  return ReadRegistered<Slide>(SlideRegistry(), ar);
}
template <class Constructor = DS_ABObj_Constructor>
std::unique_ptr<Constructor> ReadConstructor(DS_IOF_Virtual& ar) {
  return ReadRegistered<Constructor>(ConstructorRegistry(), ar);
}
