// Script-defined class instances, the Err object and GetRef's procedure references as Dispatch objects.
#pragma once

#include "vbscript/interp.h"

namespace vbs {

class ClassInstance : public Dispatch {
public:
    ClassInstance(Engine::Impl& rt, ClassDef& cls);
    ~ClassInstance() override;
    // Creates an instance and runs Class_Initialize.
    static Ref<ClassInstance> create(Engine::Impl& rt, ClassDef& cls);

    DispId findMember(const String& name) override;
    Variant invoke(DispId id, InvokeKind kind, DispArgs args) override;
    String typeName() const override { return m_cls.name; }
    const void* memberTable() const override { return &m_cls; }

    // Access from the class's own code (private members included); index into ClassDef::members.
    Variant invokeMember(int index, InvokeKind kind, DispArgs args);
    Variant& field(int i) { return m_fields[static_cast<size_t>(i)]; }
    ClassDef& classDef() { return m_cls; }
    // Drops every field value (engine shutdown: breaks reference cycles).
    void clearFields();

protected:
    void finalRelease() noexcept override;

private:
    Engine::Impl& m_rt;
    ClassDef& m_cls;
    std::weak_ptr<bool> m_alive;
    std::vector<Variant> m_fields;
};

class ErrObject : public Dispatch {
public:
    explicit ErrObject(Engine::Impl& rt) : m_rt(rt), m_alive(rt.alive) {}
    DispId findMember(const String& name) override;
    Variant invoke(DispId id, InvokeKind kind, DispArgs args) override;
    String typeName() const override { return u"ErrObject"; }

private:
    Engine::Impl& m_rt;
    std::weak_ptr<bool> m_alive;
};

// GetRef("Name"): calling the object's default member calls the procedure.
class ProcRef : public Dispatch {
public:
    ProcRef(Engine::Impl& rt, Proc& proc) : m_rt(rt), m_proc(proc), m_alive(rt.alive) {}
    DispId findMember(const String& name) override;
    Variant invoke(DispId id, InvokeKind kind, DispArgs args) override;
    String typeName() const override { return u"Object"; }

private:
    Engine::Impl& m_rt;
    Proc& m_proc;
    std::weak_ptr<bool> m_alive;
};

} // namespace vbs
